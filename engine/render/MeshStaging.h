// CPU copies of meshes whose owners release them after the upload (UploadMeshData(true)) while no GPU
// back end may exist yet: a mesh made at start-up, before the window opens, must still be drawable.
// The owner calls Retain before releasing; back ends read the copy when the mesh itself is no longer
// readable. Tiny meshes only (the full-screen triangle); a voxel body keeps its own copy anyway.
#pragma once

namespace zemba {

class Mesh;

class MeshStaging {
public:
    static void Retain(const Mesh& mesh);       // copies the mesh's data now
    static const Mesh* Find(const Mesh* mesh);  // the copy, or null
    static void Forget(const Mesh* mesh);
};

}  // namespace zemba
