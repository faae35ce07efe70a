// Anchors a library target whose objects all come from other targets.
