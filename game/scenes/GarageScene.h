// Build index 1: the garage. For now an empty garage: its managers, camera and a title.
#pragma once

namespace zemba {

void BuildGarageScene();

}  // namespace zemba
