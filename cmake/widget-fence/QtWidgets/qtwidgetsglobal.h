// Found before Qt's own header only by the widget-free core: every widget header includes it.
#error "core code must not include widget headers"
