// The show's input: Escape, the window being closed, and SIGHUP end it.
#pragma once

// From now on SIGHUP (a closed terminal) ends the show as SIGTERM does, at the next
// frame-loop iteration with the display mode given back, unless SIGHUP was ignored when the
// show started (nohup). Call before the display mode changes.
void input_end_on_hangup();

// Removes all pending window events, noting an Escape press or a request to close the window.
void input_poll();

// Polls once more, then: has Escape been pressed since the previous call, is it down, was the
// window asked to close, or did a hangup come?
bool input_end_requested();
