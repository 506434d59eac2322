#pragma once
// The settings view's three folder buttons.
namespace orvane {

void ChangeDownloadsFolder();
void ChangeP1Folder();
void ChangeP2Folder();

}  // namespace orvane
