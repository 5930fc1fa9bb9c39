#pragma once
// Makes the folder views of the mail folders show the root panel for their root. The namespace
// library calls it once when it is loaded.
void RegisterRootPanel();
