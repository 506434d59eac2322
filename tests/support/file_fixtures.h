#pragma once
// Temporary folders and whole-file helpers for tests that work on real files.
#include <string>
#include <string_view>
#include <vector>

namespace orvane::test {

// A fresh, empty folder under the temporary folder, removed with its contents at the end.
class TempFolder {
  public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's path with a trailing backslash.
    const std::wstring& Path() const { return path_; }
    // Path() + relative.
    std::wstring operator/(std::wstring_view relative) const;

  private:
    std::wstring path_;
};

// Makes the folder the current one for its lifetime, then the previous one again; adds a
// test failure when the folder cannot be made current.
class CurrentFolderScope {
  public:
    explicit CurrentFolderScope(const std::wstring& folder);
    ~CurrentFolderScope();
    CurrentFolderScope(const CurrentFolderScope&) = delete;
    CurrentFolderScope& operator=(const CurrentFolderScope&) = delete;

  private:
    std::wstring previous_;
};

// The helpers that create files add a test failure, naming the path, when they cannot.
void WriteBytes(const std::wstring& path, std::string_view bytes);
std::string ReadBytes(const std::wstring& path);  // "" when the file cannot be read
bool FileExists(const std::wstring& path);
void MakeFolder(const std::wstring& path);  // with missing parents
void RemoveTree(const std::wstring& path);

// The names of the entries in a folder (without "." and ".."), in listing order; shows,
// for example, that no temporary file was left behind.
std::vector<std::wstring> FolderEntries(const std::wstring& folder);

// A build-tree path as the Windows program sees it (Unix paths map to drive Z: under Wine).
std::wstring WindowsPathOf(std::string_view buildPath);

// The stand-in program: copied under another name, it appends one record per start to
// "<its own path>.record.txt" (UTF-8): the command line, then the working folder,
// each on a line of its own, then an empty line.
// While "<its own path>.hold" exists, it does not end.
std::wstring StandInExe();
void InstallStandIn(const std::wstring& targetPath);
std::string StandInRecord(const std::wstring& installedPath);  // "" when never started
// An installed stand-in started from now on runs on, as an emulator through a match, until
// released; a release ends the ones running too.
void HoldStandIn(const std::wstring& installedPath);
void ReleaseStandIn(const std::wstring& installedPath);

// Waits until the predicate holds or the timeout passes; returns the last result.
template <typename Predicate>
bool WaitUntil(Predicate predicate, int timeoutMs = 10000);

}  // namespace orvane::test

#include "tests/support/wait_until.inl"
