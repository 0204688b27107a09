#pragma once
// AboutWindow: black and topmost, the credits label and its timer. While it
// is open the About song plays and the credits are typed; closing it stops
// the song.

#include "app/framework/Framework_win.h"

const WindowLayout& AboutWindowLayout();
