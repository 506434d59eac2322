#pragma once
#include <windows.h>

namespace orvane::test {

template <typename Predicate>
bool WaitUntil(Predicate predicate, int timeoutMs) {
    const ULONGLONG end = ::GetTickCount64() + static_cast<ULONGLONG>(timeoutMs);
    while (!predicate()) {
        if (::GetTickCount64() >= end) return predicate();
        ::Sleep(50);
    }
    return true;
}

}  // namespace orvane::test
