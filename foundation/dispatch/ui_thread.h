// The UI thread: the thread that registered the application's dispatcher
// (Dispatcher::SetInstance with key 0), which is the thread that makes the
// main window and runs its message loop. Events fire, Lua is called and the
// dispatcher's entries run on it alone. While no dispatcher is registered
// (before start-up, after shutdown, in a test of a part on its own) nothing
// can be handed to a UI thread anyway, so every thread counts as it.
#pragma once

// Kept by the dispatcher's registration (dispatcher.cpp); safe on any thread.
bool OnUiThread();
