/* A module that exists only for its version resource. */
int version_module_marker;
