// Placeholder until the codec has sources of its own.
