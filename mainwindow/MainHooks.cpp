// Main-window parts that other windows fill in; each does nothing until its window exists.
#include "mainwindow/Main.h"

