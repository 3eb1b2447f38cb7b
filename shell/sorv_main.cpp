/*
 * Makes CVamApp the wxWidgets application and defines the program's entry point.
 */
#include "shell/vam_app.h"

wxIMPLEMENT_APP(CVamApp);
