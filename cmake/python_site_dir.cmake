# SPDX-License-Identifier: MIT
# tarvex_python_site_dir(<interpreter> <prefix> <out-var>): the directory, relative to <prefix>,
# where <interpreter> looks for packages installed under <prefix>: Debian's dist-packages
# (lib/python3.11/dist-packages under /usr/local, lib/python3/dist-packages under /usr), a
# virtual environment's site-packages under its own directory. Of the site directories the
# interpreter derives from <prefix>, the shortest it searches wins (under /usr, Debian searches
# /usr/local's too, which belongs to that other prefix); for a prefix it does not search at all,
# the shortest of them, which PYTHONPATH then has to name.
function(tarvex_python_site_dir interpreter prefix out_var)
  set(query [[
import os, site, sys
prefix = os.path.normpath(sys.argv[1])
searched = {os.path.normpath(path) for path in sys.path if path}
candidates = [os.path.relpath(path, prefix) for path in site.getsitepackages([prefix])]
found = [path for path in candidates if os.path.join(prefix, path) in searched] or candidates
print(min(found, key=lambda path: len(path.split(os.sep))), end="")
]])
  execute_process(COMMAND ${interpreter} -c "${query}" ${prefix}
    OUTPUT_VARIABLE site_dir RESULT_VARIABLE result ERROR_VARIABLE error)
  if(NOT result EQUAL 0 OR NOT site_dir)
    message(FATAL_ERROR "${interpreter} did not say where it looks for packages under ${prefix}: "
      "${error}; set TARVEX_PYTHON_INSTALL_DIR")
  endif()
  set(${out_var} ${site_dir} PARENT_SCOPE)
endfunction()
