#beginglslfragmentshadercr_nameextra
#endglsl
