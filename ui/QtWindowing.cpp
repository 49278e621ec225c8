// The Qt side of the windowing interface.
