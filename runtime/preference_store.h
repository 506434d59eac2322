#pragma once
// config.ini on disk: read whole into its preferences, or replaced whole by a new text in
// one step. Nothing is kept open between calls.
#include <string_view>
#include <vector>

#include "runtime/preference_text.h"

namespace orvane {

enum class PreferenceFileState {
    Read,
    Missing,     // no such file: the caller may create it
    Unreadable,  // the file is there but could not be read; it must not be replaced blindly
};

struct PreferenceFile {
    PreferenceFileState state = PreferenceFileState::Missing;
    std::vector<Preference> preferences;  // empty unless the file was read
};

// Reads and parses an existing file. A file held by another program is tried again for
// about two seconds before it counts as unreadable.
[[nodiscard]] PreferenceFile ReadPreferenceFile(std::wstring_view fileName);

// Replaces the file (or creates it) with exactly these preferences. The new text goes to a
// temporary file beside it, which then replaces the file in one step, so the file always
// holds a complete text: the old one or the new one. Temporary files left beside it by a
// run that ended mid-save are removed first. False when the file could not be written
// (read-only file, folder without write access, held by another program); the old file
// then stays as it was.
[[nodiscard]] bool WritePreferenceFile(std::wstring_view fileName,
                                       const std::vector<Preference>& preferences);

}  // namespace orvane
