# Build options every target uses, the host program and the tests included:
# a sanitized plug-in in an unsanitized host reports nothing useful.
set(UNION_SANITIZE "" CACHE STRING "Sanitizers: empty, address (with undefined) or thread")
option(UNION_WERROR "Treat warnings as errors" OFF)

add_library(union_options INTERFACE)
target_compile_options(union_options INTERFACE -Wall -Wextra -Werror=switch)
if(UNION_WERROR)
  target_compile_options(union_options INTERFACE -Werror)
endif()
# A failed smart-pointer check reaches boost::assertion_failed, which the host supplies.
target_compile_definitions(union_options INTERFACE BOOST_ENABLE_ASSERT_HANDLER)
target_include_directories(union_options INTERFACE ${PROJECT_SOURCE_DIR})

if(UNION_SANITIZE STREQUAL "address")
  target_compile_options(union_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
  target_link_options(union_options INTERFACE -fsanitize=address,undefined)
elseif(UNION_SANITIZE STREQUAL "thread")
  target_compile_options(union_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  # The sanitizer does not model the fences Asio puts around handlers; its
  # handler queues are locked anyway, which the sanitizer does see.
  target_compile_definitions(union_options INTERFACE BOOST_ASIO_DISABLE_FENCED_BLOCK)
  target_link_options(union_options INTERFACE -fsanitize=thread)
elseif(NOT UNION_SANITIZE STREQUAL "")
  message(FATAL_ERROR "UNION_SANITIZE must be empty, address or thread")
endif()
