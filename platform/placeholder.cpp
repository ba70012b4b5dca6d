// Replaced by the parameter object and the plug-in base.
