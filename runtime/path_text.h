#pragma once
// Joining paths: the one place that decides whether a separator goes between two parts.
#include <string>
#include <string_view>

namespace orvane {

// Whether the path ends in "\" or "/".
[[nodiscard]] bool EndsWithSeparator(std::wstring_view path);

// The path with a final separator: one "\" is added unless it ends in "\" or "/" already.
// An empty path stays empty: it names the current folder, not the root.
[[nodiscard]] std::wstring WithFinalSeparator(std::wstring_view path);

// The folder and the name joined with exactly one separator between them (none is added
// after a folder that ends in one); the name alone when the folder is empty.
[[nodiscard]] std::wstring JoinPath(std::wstring_view folder, std::wstring_view name);

}  // namespace orvane
