// Base of every record saved through SaveUtility. It carries nothing: deriving from it states that a
// record's fields are a save-file format, so renaming or reordering them breaks the players' saves.
#pragma once

namespace zemba {

struct SaveData {
    // Lets records default their own comparison (the base has nothing to compare).
    bool operator==(const SaveData&) const = default;
};

}  // namespace zemba
