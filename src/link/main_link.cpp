#include "project/main_window.h"

void Main::KNX_IP_Type_Click() {}

void Main::KNX_Refresh_Click() {}

void Main::KNX_Stop_Click() {}

void Main::KNX_Start_Click() {}

void Main::KNX_Clear_Click() {}

void Main::LUMO_Clear_Click() {}

void Main::KNX_Scroll_Click() {}

void Main::LUMO_Scroll_Click() {}

void Main::Connections_Changed() {}

void Main::LUMO_Tcp_Click() {}

void Main::KNX_Tcp_Click() {}

void Main::Dl_Clicked() {}

void Main::Up_Clicked() {}

void Main::Scan_Clicked() {}

