#include "runtime/process_services.h"

#include <windows.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runtime/file_services.h"
#include "runtime/text_encoding.h"
#include "tests/support/file_fixtures.h"

namespace orvane {
namespace {

using test::TempFolder;

struct Record {
    std::wstring commandLine;
    std::wstring folder;
};

// The first start the stand-in recorded, once it has written it.
std::optional<Record> WaitForRecord(const std::wstring& standIn) {
    std::string text;
    test::WaitUntil([&] {
        text = test::StandInRecord(standIn);
        return text.find("\n\n") != std::string::npos;
    });
    const std::size_t first = text.find('\n');
    const std::size_t second = text.find('\n', first + 1);
    if (first == std::string::npos || second == std::string::npos)
        return std::nullopt;
    return Record{FromUtf8(text.substr(0, first)),
                  FromUtf8(text.substr(first + 1, second - first - 1))};
}

std::wstring CurrentFolder() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = ::GetCurrentDirectoryW(MAX_PATH, buffer);
    return std::wstring(buffer, n);
}

std::wstring WithoutTrailingBackslash(std::wstring path) {
    if (path.size() > 3 && path.back() == L'\\')
        path.pop_back();
    return path;
}

TEST(BuildCommandLine, QuotesTheProgramAndAppendsParameters) {
    const struct {
        std::wstring program, parameters, expected;
    } cases[] = {
        {L"C:\\Program Files\\emu.exe", L"", L"\"C:\\Program Files\\emu.exe\""},
        {L"cmd.exe", L"/c start https://host/index/lobby3/0-63",
         L"\"cmd.exe\" /c start https://host/index/lobby3/0-63"},
        {L"\"C:\\a b\\x.exe\" -v", L"", L"\"C:\\a b\\x.exe\" -v"},
        {L"\"C:\\a b\\x.exe\"", L"-v", L"\"C:\\a b\\x.exe\" -v"},
        // Nothing inside is escaped.
        {L"C:\\a\\x.exe", L" \"quoted arg\"  %PATH% ",
         L"\"C:\\a\\x.exe\"  \"quoted arg\"  %PATH% "},
        {L"", L"", L"\"\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BuildCommandLine(c.program, c.parameters), c.expected);
}

// A batch file is run by its bare name in its folder, which is the working folder: the
// interpreter reads nothing of the folder's path ("%PATH%" in it stays as it is), and the name
// keeps whatever the interpreter would otherwise take for its own ("&", "^", "(", blanks).
TEST(StartBatchFile, RunsTheFileOfThatNameInItsFolderWhateverBothHold) {
    EXPECT_EQ(BatchCommandLine(L"host & (1).bat"),
              L"cmd.exe /d /v:off /s /c \"\".\\host & (1).bat\"\"");
    TempFolder root;
    const std::wstring folder = root / L"100%PATH% & co\\";
    test::MakeFolder(folder);
    test::InstallStandIn(folder + L"emu.exe");
    const std::wstring name = L"host ^ & (1) !x!.bat";
    test::WriteBytes(folder + name, "@echo off\r\nemu.exe -connect started-by-name\r\n");
    ASSERT_TRUE(StartBatchFile(folder, name).started);
    ASSERT_TRUE(test::WaitUntil([&] { return !test::StandInRecord(folder + L"emu.exe").empty(); }));
    const std::string record = test::StandInRecord(folder + L"emu.exe");
    EXPECT_NE(record.find("started-by-name"), std::string::npos) << record;
    EXPECT_NE(record.find("\n" + ToUtf8(WithoutTrailingBackslash(folder)) + "\n"),
              std::string::npos)
        << record;
    const StartedBatch missing = StartBatchFile(root / L"missing\\", name);
    EXPECT_FALSE(missing.started);
    EXPECT_FALSE(missing.process);
}

// The command line the process runs with, read from its own memory as the system keeps it;
// "" when it cannot be read.
std::wstring CommandLineOf(HANDLE process) {
    using Query = NTSTATUS(NTAPI*)(HANDLE, PROCESSINFOCLASS, PVOID, ULONG, PULONG);
    const auto query = reinterpret_cast<Query>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtQueryInformationProcess")));
    PROCESS_BASIC_INFORMATION basic{};
    if (!query || query(process, ProcessBasicInformation, &basic, sizeof basic, nullptr) != 0)
        return {};
    PEB peb{};
    RTL_USER_PROCESS_PARAMETERS parameters{};
    if (!::ReadProcessMemory(process, basic.PebBaseAddress, &peb, sizeof peb, nullptr) ||
        !::ReadProcessMemory(process, peb.ProcessParameters, &parameters, sizeof parameters,
                             nullptr)) {
        return {};
    }
    std::wstring line(parameters.CommandLine.Length / sizeof(wchar_t), L'\0');
    if (!::ReadProcessMemory(process, parameters.CommandLine.Buffer, line.data(),
                             parameters.CommandLine.Length, nullptr)) {
        return {};
    }
    return line;
}

// The interpreter starts clean, whatever the player's registry asks of it: no AutoRun command
// runs first, and "!" is no variable.
TEST(StartBatchFile, TheInterpreterRunsWithoutAutoRunNorDelayedExpansion) {
    TempFolder folder;
    const std::wstring emulator = folder / L"emu.exe";
    test::InstallStandIn(emulator);
    test::HoldStandIn(emulator);
    test::WriteBytes(folder / L"host.bat", "@echo off\r\nemu.exe -connect clean\r\n");
    const StartedBatch batch = StartBatchFile(folder.Path(), L"host.bat");
    ASSERT_TRUE(batch.started);
    ASSERT_TRUE(test::WaitUntil([&] { return !test::StandInRecord(emulator).empty(); }));
    const std::wstring line = CommandLineOf(batch.process.get());
    test::ReleaseStandIn(emulator);
    EXPECT_NE(line.find(L" /d /v:off /s /c \"\".\\host.bat\"\""), std::wstring::npos)
        << ToUtf8(line);
}

// The interpreter runs as long as the batch file; what the file leaves running is still in
// its job when the interpreter has ended.
TEST(StartBatchFile, HandsBackTheInterpreterAndTheJobOfWhatItStarts) {
    TempFolder folder;
    const std::wstring emulator = folder / L"emu.exe";
    test::InstallStandIn(emulator);
    test::HoldStandIn(emulator);
    test::WriteBytes(folder / L"waits.bat", "@echo off\r\nemu.exe -connect waits\r\n");
    test::WriteBytes(folder / L"leaves.bat", "@echo off\r\nstart \"\" emu.exe -connect leaves\r\n");

    StartedBatch waits = StartBatchFile(folder.Path(), L"waits.bat");
    ASSERT_TRUE(waits.started);
    ASSERT_TRUE(waits.process);
    ASSERT_TRUE(test::WaitUntil(
        [&] { return test::StandInRecord(emulator).find("waits") != std::string::npos; }));
    EXPECT_EQ(::WaitForSingleObject(waits.process.get(), 300), static_cast<DWORD>(WAIT_TIMEOUT));

    StartedBatch leaves = StartBatchFile(folder.Path(), L"leaves.bat");
    ASSERT_TRUE(leaves.started);
    ASSERT_EQ(::WaitForSingleObject(leaves.process.get(), 10000), WAIT_OBJECT_0);
    ASSERT_TRUE(test::WaitUntil(
        [&] { return test::StandInRecord(emulator).find("leaves") != std::string::npos; }));
    // Where the system made no job, nothing more can be known.
    if (leaves.job) {
        EXPECT_TRUE(JobHasProcesses(leaves.job.get()));
    }

    test::ReleaseStandIn(emulator);
    EXPECT_EQ(::WaitForSingleObject(waits.process.get(), 10000), WAIT_OBJECT_0);
    if (leaves.job) {
        EXPECT_TRUE(test::WaitUntil([&] { return !JobHasProcesses(leaves.job.get()); }));
    }
    EXPECT_FALSE(JobHasProcesses(nullptr));
}

TEST(StartProgram, StartsAProgramWithBlanksInItsPath) {
    TempFolder folder;
    test::MakeFolder(folder / L"emu folder");
    const std::wstring program = folder / L"emu folder\\mednafen p1.exe";
    test::InstallStandIn(program);

    EXPECT_TRUE(StartProgram(program, L"", L"", StartOptions::Wait));
    const auto bare = WaitForRecord(program);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->commandLine, L"\"" + program + L"\"");
    // No working folder: the program inherits ours.
    EXPECT_EQ(bare->folder, CurrentFolder());

    ::DeleteFileW((program + L".record.txt").c_str());
    EXPECT_TRUE(StartProgram(program, L"-load \"games\\rom one.bin\"", folder.Path(),
                             StartOptions::Wait | StartOptions::Hidden));
    const auto withParameters = WaitForRecord(program);
    ASSERT_TRUE(withParameters);
    EXPECT_EQ(withParameters->commandLine, L"\"" + program + L"\" -load \"games\\rom one.bin\"");
    EXPECT_EQ(WithoutTrailingBackslash(withParameters->folder),
              WithoutTrailingBackslash(folder.Path()));
}

// As a copied lobby batch file is run: named as the program, hidden, in its own folder,
// without waiting.
TEST(StartProgram, RunsABatchFileHiddenInTheGivenFolder) {
    TempFolder folder;
    const std::wstring emulatorFolder = folder / L"mednafen_p2\\";
    test::MakeFolder(emulatorFolder);
    const std::wstring emulator = emulatorFolder + L"mednafen_p2.exe";
    test::InstallStandIn(emulator);
    const std::wstring batch = emulatorFolder + L"join match.bat";
    test::WriteBytes(batch, "@echo off\r\nmednafen_p2.exe -connect games\\rom.cue\r\n");

    ASSERT_TRUE(StartProgram(batch, L"", emulatorFolder, StartOptions::Hidden));
    const auto record = WaitForRecord(emulator);
    ASSERT_TRUE(record);
    EXPECT_NE(record->commandLine.find(L"-connect games\\rom.cue"), std::wstring::npos)
        << record->commandLine;
    EXPECT_EQ(WithoutTrailingBackslash(record->folder), WithoutTrailingBackslash(emulatorFolder));
}

TEST(StartProgram, GivesFalseForAProgramThatCannotBeStarted) {
    TempFolder folder;
    EXPECT_FALSE(StartProgram(folder / L"missing.exe", L"", L"", StartOptions::Hidden));
    EXPECT_FALSE(StartProgram(folder / L"missing folder\\missing.bat", L"", folder.Path(),
                              StartOptions::Hidden | StartOptions::Wait));
    EXPECT_FALSE(StartProgram(L"", L"", L"", StartOptions::Hidden));
}

// Full paths of 260 characters or more are not started (measured under Wine: a batch file of
// 259 characters runs, one of 260 does not, nor does a program of 260 that it starts).
TEST(IsStartablePath, FullPathsAndWorkingFoldersUnder260Characters) {
    const std::wstring root = L"C:\\";
    const auto path = [&](std::size_t length) { return root + std::wstring(length - 3, L'x'); };
    const struct {
        const char* name;
        std::wstring program;
        std::wstring folder;
        bool startable;
    } cases[] = {
        {"program of 259", path(259), L"", true},
        {"program of 260", path(260), L"", false},
        {"folder of 259 with its backslash", path(10), path(258) + L"\\", true},
        {"folder of 259 without its backslash", path(10), path(259), false},
        {"folder of 260", path(10), path(259) + L"\\", false},
        {"long-path form counts whole", L"\\\\?\\" + path(256), L"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsStartablePath(c.program, c.folder), c.startable);
    }
    // A relative path is measured in full, against the current folder.
    const std::wstring current = CurrentFolder();
    const std::size_t room = MAX_PATH - 1 - current.size() - 1;
    EXPECT_TRUE(IsStartablePath(std::wstring(room, L'r'), L""));
    EXPECT_FALSE(IsStartablePath(std::wstring(room + 1, L'r'), L""));
}

TEST(ReadEnvironment, ReadsValuesOfAnyLengthUnexpanded) {
    EXPECT_EQ(ReadEnvironment(L"ORVANE_TEST_UNSET_VARIABLE"), L"");
    EXPECT_EQ(ReadEnvironment(L""), L"");

    const std::wstring value = L"%USERPROFILE%\\" + std::wstring(5000, L'v') + L"\\Загрузки";
    ASSERT_TRUE(::SetEnvironmentVariableW(L"ORVANE_TEST_VARIABLE", value.c_str()));
    EXPECT_EQ(ReadEnvironment(L"ORVANE_TEST_VARIABLE"), value);
    ::SetEnvironmentVariableW(L"ORVANE_TEST_VARIABLE", nullptr);
    EXPECT_EQ(ReadEnvironment(L"ORVANE_TEST_VARIABLE"), L"");
}

TEST(ProgramFileName, IsTheFullPathOfTheRunningProgram) {
    const std::wstring name = ProgramFileName();
    ASSERT_GT(name.size(), 4u);
    EXPECT_EQ(name.substr(name.size() - 4), L".exe");
    EXPECT_EQ(name.rfind(L"\\\\?\\", 0), std::wstring::npos);
    EXPECT_TRUE(PathSize(name).IsNonEmptyFile());
    EXPECT_EQ(name.substr(name.rfind(L'\\') + 1), L"runtime_test.exe");
}

}  // namespace
}  // namespace orvane
