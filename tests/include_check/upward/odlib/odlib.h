// The writer.
