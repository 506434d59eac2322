#pragma once
// Start-up, the event loop and shutdown.
namespace orvane {

// Runs the launcher from start-up to shutdown; returns the process exit code (always 0).
int Main();

}  // namespace orvane
