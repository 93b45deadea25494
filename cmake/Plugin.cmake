# The plug-in: its objects once, then the loadable module libunion.nsp.so and
# a static library of the same objects for the unit tests. The provider unit
# comes first so that its static initialiser (the registration) runs first.
file(GLOB UNION_PROVIDER_SOURCES CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/provider/*.cpp)
file(GLOB UNION_PLUGIN_SOURCES CONFIGURE_DEPENDS
  ${PROJECT_SOURCE_DIR}/namespace/*.cpp
  ${PROJECT_SOURCE_DIR}/class/*.cpp
  ${PROJECT_SOURCE_DIR}/schema/*.cpp)

add_library(union_objects OBJECT ${UNION_PROVIDER_SOURCES} ${UNION_PLUGIN_SOURCES})
target_link_libraries(union_objects PUBLIC union_options ksvcore xmlparser Boost::headers ${CMAKE_DL_LIBS})
set_target_properties(union_objects PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)

add_library(union.nsp MODULE $<TARGET_OBJECTS:union_objects>)
target_link_libraries(union.nsp PRIVATE union_objects)
set_target_properties(union.nsp PROPERTIES PREFIX "lib" LIBRARY_OUTPUT_DIRECTORY ${UNION_PLUGIN_DIR})
target_link_options(union.nsp PRIVATE -Wl,--no-undefined)

add_library(unionplugin STATIC $<TARGET_OBJECTS:union_objects>)
target_link_libraries(unionplugin PUBLIC union_objects)
