// The whole PC-98 library: graphics, text console, keys, mouse, menus, hard copy and screen files.
#pragma once
#include "pc98/console.h"
#include "pc98/graph.h"
#include "pc98/hcopy.h"
#include "pc98/keys.h"
#include "pc98/menu.h"
#include "pc98/mouse.h"
#include "pc98/pcstate.h"
#include "pc98/scrnfile.h"
#include "pc98/text.h"
