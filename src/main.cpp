// The game executable's entry.

#include "ternglue/share/ternglue/tern_app.h"

int main(int argc, char** argv) { return tern::RunWindowedApp(argc, argv, GetAppCreator()); }
