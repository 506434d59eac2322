#pragma once
// COM is set up per thread: the thread that shows a shell dialog must have entered a
// single-threaded apartment, and leaves it when done.
#include <objbase.h>

namespace orvane {

// Enters the calling thread into a single-threaded apartment for its lifetime. Nesting is
// fine (COM counts the entries); on a thread already in another apartment it does nothing.
class ComApartment {
  public:
    ComApartment() : entered_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment() {
        if (entered_)
            ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;

  private:
    bool entered_;
};

}  // namespace orvane
