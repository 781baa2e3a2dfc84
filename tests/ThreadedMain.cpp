// The threaded test executable: its cases live beside the modules that run worker threads.
