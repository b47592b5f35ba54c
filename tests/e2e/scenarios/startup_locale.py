"""The main window's title follows the locale (Persian or English), and the page's language
hint window.__KV_BOOT_LANG follows its own, simpler rule; the two can disagree."""

from harness import Scenario

PERSIAN = "لانتل"
ENGLISH = "Lantel"


class StartupLocale(Scenario):
    def test_title_and_language_hint_per_locale(self):
        cases = [
            # environment, title, __KV_BOOT_LANG
            (dict(lang="fa_IR.UTF-8"), PERSIAN, "fa"),
            (dict(lang="en_US.UTF-8"), ENGLISH, "en"),
            # LC_ALL=C makes the title English; the hint skips "c" and takes LANG's "fa".
            (dict(lang="fa_IR.UTF-8", LC_ALL="C"), ENGLISH, "fa"),
            # LANGUAGE picks the title's language but never the hint.
            (dict(lang="en_US.UTF-8", LANGUAGE="fa"), PERSIAN, "en"),
            (dict(lang=None), ENGLISH, ""),
        ]
        for env, title, boot_lang in cases:
            with self.subTest(env=env):
                self.server.results.clear()
                shell = self.launch_shell(env=self.environment(**env))
                boot = self.result("panel-boot")
                self.assertEqual(boot["bootLang"], boot_lang)
                windows = self.windows(lambda ws: len(ws) == 1, what="the main window")
                self.assertEqual(windows[0].title, title)
                shell.stop()
