# The page's link dictionaries, web/links/v<N>.glsl, each the shipped shader file of a
# link version N: sets linkDictionaries to their paths and newestLinkVersion to the
# largest N, the version new links take.
file(GLOB linkDictionaries CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/web/links/v*.glsl)
set(newestLinkVersion 0)
foreach(dictionary IN LISTS linkDictionaries)
  get_filename_component(name ${dictionary} NAME)
  string(REGEX REPLACE "^v([0-9]+)\\.glsl$" "\\1" version ${name})
  if(version GREATER newestLinkVersion)
    set(newestLinkVersion ${version})
  endif()
endforeach()
