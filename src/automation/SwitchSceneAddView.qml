import Vandu

// The add screen of the wall switch's jobs (the job list's scene controller comes with the route).
SceneAddView {}
