// Base of every record saved through SaveUtility. It carries nothing: deriving from it states that a
// record's fields are a save-file format, so renaming or reordering them breaks the players' saves.
#pragma once

namespace zemba {

struct SaveData {};

}  // namespace zemba
