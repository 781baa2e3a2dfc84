// A trail as simulated data: the points a moving object leaves behind, each living `time` seconds of
// game time. A back end draws them as a ribbon; the pool code reads positionCount() to know when a trail
// has faded out (a trail that stops moving, or stops emitting, runs out of points).
//
// Points are laid in LateUpdate, after the frame's movement: the first point at the object's position
// when emission starts (or after Clear), then a new one whenever the object is at least
// minVertexDistance away from the last point laid. A trail that stands still lays no more points, so it
// empties once its last point has expired. Index 0 is the oldest point (the tail); the live head is the
// transform's own position, which a renderer appends itself.
#pragma once

#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/core/Component.h"

namespace zemba {

struct TrailRendererSettings {
    bool emitting = true;
    float time = 5.0f;               // seconds a point lives (game time)
    float minVertexDistance = 0.1f;  // world units
    // Width and colour along the trail, from the head (the object, t = 0) to the tail (t = 1).
    float startWidth = 1.0f;
    float endWidth = 1.0f;
    glm::vec4 startColor{1.0f};
    glm::vec4 endColor{1.0f};
};

class TrailRenderer : public Clonable<TrailRenderer>, public TrailRendererSettings {
public:
    static constexpr int DEFAULT_MAX_POSITIONS = 256;
    // Capacity is fixed here; when it is full the oldest point gives way.
    explicit TrailRenderer(int maxPositions = DEFAULT_MAX_POSITIONS);
    TrailRenderer(const TrailRenderer& other);  // same settings and capacity, no points

    void Clear();  // forget every point; the next point is laid where the object then is
    int positionCount() const { return count; }
    glm::vec3 GetPosition(int index) const;   // 0 = oldest
    float GetPointAge(int index) const;       // seconds since that point was laid
    void AddPosition(glm::vec3 worldPosition);  // lay a point now, wherever the object is

    float WidthAt(float t) const { return startWidth + (endWidth - startWidth) * t; }
    glm::vec4 ColorAt(float t) const { return startColor + (endColor - startColor) * t; }

    void LateUpdate() override;

private:
    struct Point {
        glm::vec3 position;
        float birth;  // game time
    };
    const Point& At(int index) const;
    void Expire(float now);

    std::vector<Point> ring;  // fixed size; `count` points starting at `head`
    int head = 0;
    int count = 0;
    bool hasLast = false;  // a point has been laid since the last Clear
    glm::vec3 lastLaid{0.0f};
};

}  // namespace zemba
