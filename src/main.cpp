// The process entry of kestrune-app.

#include "app/run.h"

int main(int argc, char** argv) { return kestrune::app::run_app(argc, argv); }
