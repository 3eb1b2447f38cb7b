/*
 * Defines the program's entry point, which creates and runs CTumoApp.
 */
#include "tumo/tumo_app.h"

wxIMPLEMENT_APP(CTumoApp);
