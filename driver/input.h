// The show's input: Escape and the window being closed end it.
#pragma once

// Removes all pending window events, noting an Escape press or a request to close the window.
void input_poll();

// Polls once more, then: has Escape been pressed since the previous call, is it down, or was
// the window asked to close?
bool input_end_requested();
