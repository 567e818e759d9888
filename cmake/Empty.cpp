// Gives a component that has no source yet something to compile.
