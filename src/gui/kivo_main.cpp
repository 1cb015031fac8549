/*
 * Process entry point: gui::Main's result becomes the exit code.
 */
#include "gui/Main.h"

int main(int argc, char** argv)
{
    return gui::Main(argc, argv);
}
