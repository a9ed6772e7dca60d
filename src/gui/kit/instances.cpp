/*
 * Defines the global window, worker and Fernet pointers; each starts null, so the KNX dialog, for
 * one, tests `window` and `UP` before use.
 */
#include "gui/kit/instances.h"

Scale* scale = nullptr;
Main* window = nullptr;
Esf* esf = nullptr;
Proj* proj = nullptr;
Mode* mode = nullptr;
Macro* macro = nullptr;
Speed* speed = nullptr;
Tms* tms = nullptr;
Tts* tts = nullptr;
Rgb* rgb = nullptr;
Kelv* kelv = nullptr;
Ipm* ipm = nullptr;
Sonos* son = nullptr;
Knx* knx = nullptr;
Ts* ts = nullptr;
Dl* dl = nullptr;

Screen* SCR = nullptr;
Uploader* UP = nullptr;
TCP_Knx* TCP_KNX = nullptr;
TCP_Lumo* TCP_LUMO = nullptr;

Fernet* FAR = nullptr;
