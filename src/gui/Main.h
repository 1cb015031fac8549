#pragma once

namespace gui {

// The program's entry: data directory, shared state, the main window.
int Main(int argc, char** argv);

} // namespace gui
