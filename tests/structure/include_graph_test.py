"""Runs scripts/include-graph.py on small source trees, each breaking one fence."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(__file__), '..', '..', 'scripts', 'include-graph.py')

CMAKE = '''set(KORVEL_RUNTIME_AREAS core ir vpi)
set(KORVEL_DEPS_ir "")
set(KORVEL_DEPS_vpi "ir")
set(KORVEL_DEPS_sv_parse "")
set(KORVEL_DEPS_frontend "sv_parse;ir")
set(KORVEL_DEPS_codegen "ir")
set(KORVEL_DEPS_cli "frontend;codegen;ir")
'''

# A tree that keeps every fence: the runtime includes only runtime headers, the
# command line reaches the language library through the frontend.
SOUND = {
    'include/korvel/core/value.hpp': '#pragma once\n',
    'include/korvel/ir/design.hpp': '#include "korvel/core/value.hpp"\n',
    'src/ir/design.cpp': '#include "korvel/ir/design.hpp"\n',
    'src/vpi/handle.cpp': '#include "ir/verifier.hpp"\n#include <vector>\n',
    'src/ir/verifier.hpp': '#pragma once\n',
    'src/sv/parse/parser.hpp': '#pragma once\n',
    'src/frontend/compiler.hpp': '#include "sv/parse/parser.hpp"\n',
    'src/codegen/generator.hpp': '#include "korvel/ir/design.hpp"\n',
    'src/cli/pipeline.cpp': '#include "frontend/compiler.hpp"\n#include "codegen/generator.hpp"\n',
    'src/main/main.cpp': '#include "cli/pipeline.hpp"\n',
    'src/cli/pipeline.hpp': '#pragma once\n',
}


def run_on(files):
    with tempfile.TemporaryDirectory() as root:
        with open(os.path.join(root, 'CMakeLists.txt'), 'w', encoding='utf-8') as f:
            f.write(CMAKE)
        for rel, text in files.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'w', encoding='utf-8') as f:
                f.write(text)
        result = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True, check=False)
        return result.returncode, result.stdout


def with_file(rel, text):
    files = dict(SOUND)
    files[rel] = files.get(rel, '') + text
    return files


class IncludeGraphTest(unittest.TestCase):
    def test_sound_tree_passes_and_prints_graph(self):
        code, out = run_on(SOUND)
        self.assertEqual(code, 0, out)
        self.assertIn('   cli -> codegen frontend', out)
        self.assertIn(' * vpi -> ir', out)
        self.assertIn(' * include/ir -> include/core', out)

    def test_each_broken_fence_fails_with_its_reason_and_place(self):
        cases = [
            ('runtime source includes compiler code', 'src/vpi/handle.cpp', '#include "codegen/generator.hpp"\n',
             'not allowed: vpi -> codegen (runtime code includes compiler code) at src/vpi/handle.cpp:3'),
            ('installed header includes compiler code', 'include/korvel/ir/design.hpp',
             '#include "frontend/compiler.hpp"\n',
             'not allowed: include/ir -> frontend (runtime code includes compiler code) '
             'at include/korvel/ir/design.hpp:2'),
            ('command line includes the language library', 'src/cli/pipeline.cpp', '#include "sv/parse/parser.hpp"\n',
             'not allowed: cli -> sv (the command line reaches the language library only through the frontend) '
             'at src/cli/pipeline.cpp:3'),
            ('undeclared dependency', 'src/codegen/generator.hpp', '#include "frontend/compiler.hpp"\n',
             'not allowed: codegen -> frontend (not among the dependencies of codegen in CMakeLists.txt) '
             'at src/codegen/generator.hpp:2'),
            ('main beyond the command line', 'src/main/main.cpp', '#include "codegen/generator.hpp"\n',
             'not allowed: main -> codegen'),
        ]
        for name, rel, text, expected in cases:
            with self.subTest(name):
                code, out = run_on(with_file(rel, text))
                self.assertEqual(code, 1, out)
                self.assertIn(expected, out)

    def test_cycle_between_areas_fails(self):
        files = with_file('src/ir/verifier.hpp', '#include "korvel/ir/design.hpp"\n')
        files['include/korvel/core/value.hpp'] += '#include "korvel/ir/design.hpp"\n'
        code, out = run_on(files)
        self.assertEqual(code, 1, out)
        self.assertIn('not allowed: cycle between include/core, include/ir (include/core -> include/ir at '
                      'include/korvel/core/value.hpp:2; include/ir -> include/core at '
                      'include/korvel/ir/design.hpp:1)', out)


if __name__ == '__main__':
    unittest.main()
