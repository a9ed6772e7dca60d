#pragma once
// What the main window asks of the controller link, which stands above it: carried out in
// link/uploader.cpp.

class QWidget;

// Makes the window's "Connect" and "Disconnect" buttons connect and close the link for as long
// as the link lives; nothing while no link is made.
void WireLinkButtons(QWidget* window);
