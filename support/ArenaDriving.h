// The simplest driver a test or benchmark of an arena needs: the player's car, its own driver switched
// off, steered at the nearest living opponent at full throttle. Call it once a frame.
#pragma once

namespace zemba {

void DrivePlayerAtNearestOpponent();

}  // namespace zemba
