#pragma once
// The single instance of every window and worker thread, made once by the start-up.

class Main;
class Scale;
class Esf;
class Proj;
class Mode;
class Macro;
class Speed;
class Tms;
class Tts;
class Rgb;
class Kelv;
class Ipm;
class Sonos;
class Knx;
class Ts;
class Dl;

class Screen;
class Uploader;
class TCP_Knx;
class TCP_Lumo;

class Fernet;

extern Scale* scale;
extern Main* window;  // published to the worker threads only once its constructor returned
extern Esf* esf;
extern Proj* proj;
extern Mode* mode;
extern Macro* macro;
extern Speed* speed;
extern Tms* tms;
extern Tts* tts;
extern Rgb* rgb;
extern Kelv* kelv;
extern Ipm* ipm;
extern Sonos* son;
extern Knx* knx;
extern Ts* ts;
extern Dl* dl;

extern Screen* SCR;
extern Uploader* UP;
extern TCP_Knx* TCP_KNX;
extern TCP_Lumo* TCP_LUMO;

extern Fernet* FAR;
