/*
 * Generates the program's entry point, which creates and runs the CKorvoApp object.
 */
#include "korvo/core/korvo_app.h"

wxIMPLEMENT_APP(CKorvoApp);
