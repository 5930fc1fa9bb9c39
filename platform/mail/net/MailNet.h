#pragma once
// Process-wide set-up of the network library. Call MailNetInit() in main before any thread
// starts; it may be called again (later calls do nothing).
void MailNetInit();
