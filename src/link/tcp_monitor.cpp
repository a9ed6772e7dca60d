/*
 * Runs two idle monitor threads that poll ACTIVE every 100 ms and close their socket once it is
 * zero.
 */
#include "link/tcp_monitor.h"

#include <QTcpSocket>

TCP_Knx::TCP_Knx() = default;

void TCP_Knx::run() {
  while (ACTIVE) msleep(100);  // idle while the controller connection is closed
  Close();
}

void TCP_Knx::Send(const QString&) {}

void TCP_Knx::Close() {
  // The exchange gives the pointer to one caller only, so a repeated Close finds null.
  if (QTcpSocket* s = sock.exchange(nullptr)) s->deleteLater();
}

TCP_Lumo::TCP_Lumo() = default;

void TCP_Lumo::run() {
  while (ACTIVE) msleep(100);
  Close();
}

void TCP_Lumo::Close() {
  if (QTcpSocket* s = sock.exchange(nullptr)) s->deleteLater();
}
