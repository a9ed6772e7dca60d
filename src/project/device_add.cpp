#include "project/main_window.h"

void Main::Device_Add() {}

void Main::Device_Type_Click() {}

