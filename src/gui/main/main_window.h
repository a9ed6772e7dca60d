#pragma once
// The main window: project tree, device list, port table, connection and monitor controls.
//
// Its handlers live beside what they drive:
//   main/main_window.cpp     constructor (widgets, signal wiring), focusInEvent
//   main/project_tree.cpp    zone, room and device clicks and renames, Room_Add/Room_Del, Device_Del
//   main/device_add.cpp      Device_Add, Device_Type_Click
//   main/device_list.cpp     Device_List_Fill, Refresh
//   main/pointer_select.cpp  SelFirst
//   main/redraw.cpp          Show
//   main/port_draw.cpp       Port_Draw
//   main/port_edit.cpp       Port_Clicked
//   main/port_validate.cpp   Port_Changed
//   main/context_menu.cpp    contextMenuEvent
//   main/scale_main.cpp      DPI_Click
//   main/update_main.cpp     Check_Ver
//   files/main_files.cpp     Open_Clicked, Save_Clicked, Esf_Load_Clicked
//   pages/main_pages.cpp     TS_Click
//   link/main_transfer.cpp   Dl_Clicked, Up_Clicked, KNX_IP_Type_Click, Connections_Changed
//   link/main_scan.cpp       Scan_Clicked
//   link/main_monitors.cpp   the monitor buttons and lists (KNX_*, LUMO_*)

#include <QByteArray>
#include <QMainWindow>
#include <QString>
#include <optional>

#include "core/base/state.h"
#include "core/model/project.h"
#include "gui/kit/designer.h"

class QContextMenuEvent;
class QFocusEvent;

class Main : public QMainWindow, public Ui_MainWindow {
  Q_OBJECT

 public:
  // The window draws and edits PROJECT.
  Main();

  bool KNX_IsScroll = true;
  bool LUMO_IsScroll = true;
  bool Changing = false;

  // Methods, in the order of the class table.
  void TS_Click();
  void DPI_Click();
  void KNX_IP_Type_Click();
  void KNX_Refresh_Click();
  void KNX_Stop_Click();
  void KNX_Start_Click();
  void Device_Type_Click();
  void KNX_Clear_Click();
  void LUMO_Clear_Click();
  void KNX_Scroll_Click();
  void LUMO_Scroll_Click();
  void Check_Ver();
  void Connections_Changed();
  void LUMO_Tcp_Click();
  void KNX_Tcp_Click();
  void Refresh();
  void Station_Click(int a = 0, int b = 0);
  void Room_Add();
  void Room_Del();
  void Room_Click(int a = 0, int b = 0);
  void Room_Changed();
  void Device_Add();
  void Device_Del();
  void Device_Changed();
  void Device_Click(int a = 0, int b = 0);
  std::optional<QStringList> Device_List_Fill();
  void SelFirst();
  void Device_List_Click(int a = 0, int b = 0);
  void Port_Changed();
  void Port_Clicked();
  void Open_Clicked();
  void Save_Clicked();
  void Dl_Clicked();
  void Up_Clicked();
  void Scan_Clicked();
  void Esf_Load_Clicked();
  void Show();
  // The port table of the current device, one step of Show.
  void Port_Draw();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
};
