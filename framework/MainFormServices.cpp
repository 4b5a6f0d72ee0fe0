/*
 * Keeps the registered main-window services in one file-level pointer that starts null; Instance
 * reads it and SetInstance swaps it.
 */
#include "framework/MainFormServices.h"

namespace {
TMainFormServices *g_instance = nullptr;
}

TMainFormServices *TMainFormServices::Instance()
{
    return g_instance;
}

TMainFormServices *TMainFormServices::SetInstance(TMainFormServices *services)
{
    TMainFormServices *old = g_instance;
    g_instance = services;
    return old;
}
