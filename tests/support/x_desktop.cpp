#include "tests/support/x_desktop.h"

#include <cstdlib>

#include "runtime/text_encoding.h"
#include "tests/support/file_fixtures.h"

namespace orvane::test {

namespace {

// Runs the shell command on the Linux side (Wine starts a Linux program given by its path
// under Z:) and gives what it printed, "" when it could not be run. Wine gives no handle to
// wait on for a Linux program, nor hands it a Windows pipe: the output comes through a file
// in the Linux /tmp that appears, by a rename, only once it is whole.
std::string LinuxCommandOutput(const std::string& command) {
    // /tmp is shared with other Wine sessions, whose process numbers may be the same.
    LARGE_INTEGER now{};
    ::QueryPerformanceCounter(&now);
    const std::string name = "/tmp/orvane-xprop-" + std::to_string(::GetCurrentProcessId()) + "-" +
                             std::to_string(now.QuadPart);
    std::wstring commandLine = FromUtf8("Z:\\bin\\sh -c \"" + command + " >" + name +
                                        ".part 2>/dev/null; mv " + name + ".part " + name + "\"");
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &started)) {
        return {};
    }
    // No handles to close: for a Linux program Wine fills them with whatever its stack held,
    // and closing those closed handles of this process (its desktop's, seen: no window could
    // be made after it).
    std::wstring windowsName = L"Z:" + FromUtf8(name);
    for (wchar_t& c : windowsName) {
        if (c == L'/')
            c = L'\\';
    }
    if (!WaitUntil([&] { return FileExists(windowsName); }, 10000))
        return {};
    std::string output = ReadBytes(windowsName);
    ::DeleteFileW(windowsName.c_str());
    return output;
}

// The values of an xprop line: "NAME(TYPE): window id # 0x1, 0x2" or "NAME(TYPE) = A, B".
std::vector<std::string> PropertyValues(const std::string& line) {
    std::size_t start = line.find(" = ");
    if (start != std::string::npos) {
        start += 3;
    } else if ((start = line.find(" # ")) != std::string::npos) {
        start += 3;
    } else {
        return {};
    }
    std::vector<std::string> values;
    while (start < line.size()) {
        std::size_t end = line.find(',', start);
        if (end == std::string::npos)
            end = line.size();
        std::string value = line.substr(start, end - start);
        while (!value.empty() && (value.back() == '\n' || value.back() == ' '))
            value.pop_back();
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        if (!value.empty())
            values.push_back(value);
        start = end + 1;
    }
    return values;
}

}  // namespace

std::optional<XWindow> XWindowOf(HWND window) {
    const auto id = reinterpret_cast<ULONG_PTR>(::GetPropW(window, L"__wine_x11_whole_window"));
    if (id == 0)
        return std::nullopt;
    return static_cast<XWindow>(id);
}

std::vector<XWindow> StackingOrder() {
    std::vector<XWindow> order;
    for (const std::string& value :
         PropertyValues(LinuxCommandOutput("xprop -root _NET_CLIENT_LIST_STACKING"))) {
        order.push_back(std::strtoul(value.c_str(), nullptr, 16));
    }
    return order;
}

std::vector<std::string> WindowStates(XWindow window) {
    return PropertyValues(
        LinuxCommandOutput("xprop -id " + std::to_string(window) + " _NET_WM_STATE"));
}

}  // namespace orvane::test
