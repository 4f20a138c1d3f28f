# Stops the build with a clear message when the web build's output is missing.
# Usage: cmake -DWEB_DIST=<folder> -P check_web_dist.cmake
if(NOT EXISTS "${WEB_DIST}/index.html")
  message(FATAL_ERROR "${WEB_DIST}/index.html is missing: run `npm run build` in web/ before "
                      "building the desktop program (scripts/test.sh and scripts/run.sh do this).")
endif()
