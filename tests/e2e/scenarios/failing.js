// A scenario whose second step cannot be done.
driver.waitForShown("mainPage", 30000)
driver.click("noSuchButtonAnywhere")
driver.log("not reached")
